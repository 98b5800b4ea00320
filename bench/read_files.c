/* The floor of a command that reads tables: a program that reads each file
   named on its command line once, start to end, in 64 KiB reads, and prints
   nothing. Run with no names it costs what starting a program costs. */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char buffer[64 * 1024];
  for (int i = 1; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    if (fd < 0) return 1;
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
  }
  return 0;
}
