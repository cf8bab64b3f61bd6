// The floor of any run: a Windows program that starts and exits.
int wmain() { return 0; }
