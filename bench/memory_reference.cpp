// The floor of the engine's resident memory: a program linked to the same
// libraries as the game, each loaded at its start, that does nothing.
int main() { return 0; }
