// vurede, the appointment book.
int main() { return 0; }
