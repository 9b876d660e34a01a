/* The floor of the default-name search: the same stat calls on the same
 * names, and nothing else.
 *
 *   stat_floor PREFIX SUFFIX COUNT
 *
 * stats PREFIX1SUFFIX, PREFIX2SUFFIX, ... PREFIX<COUNT>SUFFIX, whatever each
 * answers, and exits with 0. */
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  const size_t prefix_length = strlen(argv[1]);
  const size_t suffix_length = strlen(argv[2]);
  const long count = atol(argv[3]);
  if (prefix_length + suffix_length + 24 > 4096) return 2;
  char name[4096];
  memcpy(name, argv[1], prefix_length);
  for (long i = 1; i <= count; ++i) {
    char digits[24];
    size_t n = 0;
    for (long v = i; v > 0; v /= 10) digits[n++] = (char)('0' + v % 10);
    char *p = name + prefix_length;
    while (n > 0) *p++ = digits[--n];
    memcpy(p, argv[2], suffix_length + 1);
    struct stat st;
    (void)stat(name, &st);
  }
  return 0;
}
