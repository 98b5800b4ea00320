/* Times whole runs of a program: time_runs RUNS INPUT PROGRAM [ARGUMENTS...]
   starts PROGRAM RUNS times, one after the other, with standard input from
   the file INPUT and standard output to /dev/null, after one run that warms
   the caches, and prints the best and the median wall time of one run in
   milliseconds ("%.3f %.3f"). On a busy machine the best run is the one
   least disturbed by others. Ends with status 1 if a run fails to start or
   ends with a status other than 0. */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int run_once(const char* input, char** argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child;
  int status = 0;
  int ok = posix_spawn(&child, argv[0], &actions, NULL, argv, environ) == 0 && waitpid(child, &status, 0) == child &&
           WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return ok;
}

static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc < 4 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: time_runs RUNS INPUT PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  double* times = malloc(sizeof *times * (size_t)runs);
  if (times == NULL || !run_once(argv[2], argv + 3)) return 1;
  for (int i = 0; i < runs; ++i) {
    double start = now_ms();
    if (!run_once(argv[2], argv + 3)) return 1;
    times[i] = now_ms() - start;
  }
  qsort(times, (size_t)runs, sizeof *times, by_value);
  printf("%.3f %.3f\n", times[0], times[runs / 2]);
  free(times);
  return 0;
}
