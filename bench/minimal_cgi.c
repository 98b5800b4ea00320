/* The floor of the CGI design: a program that reads its request body and
   prints a fixed answer, nothing more. */
#include <stdio.h>

int main(void) {
  char buffer[4096];
  while (fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  fputs("Content-type: text/plain\r\n\r\nOk\r\n", stdout);
  return 0;
}
