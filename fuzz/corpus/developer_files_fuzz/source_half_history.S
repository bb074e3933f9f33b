; Vestra demo game: the first script.
:start
; The story part: saving and loading are allowed (S key, Q quick save, right-click menu).
!S000=0
!S028=1
*title 駅の朝
; The morning platform behind the first lines.
*bg AST01,4
春の朝。駅のホームには、まだ誰もいない。
\
>美咲
「おはよう。今日も早いね」
\
>健太
「電車、もうすぐ来るかな」
\
*call text_demo
*call choice_demo
*call sound_demo
*call layer_demo
*call effect_demo
*call tree_demo
; The end of the story: back to the title, where "おまけ" opens the extras.
*chain STITLE
:end
;END
;◇◆編集履歴ここから◆◇
;x
