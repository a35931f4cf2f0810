// mx718-sim: the simulated logger on a pseudo-terminal.
int main() { return 0; }
