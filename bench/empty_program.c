/* The floor of a Windows console program under Wine: one that starts and
   ends and does nothing else, built as the tool is (MinGW-w64, static,
   stripped), for the processor bench/run.sh compares on. */
int main(void) { return 0; }
