/* A stand-in for setup.so with its three entry points: it tells which call it
   got by its answers, so a test can see the addresses are the right ones. */
int FATCheck(const char* path) { return path != 0 && path[0] == 'F'; }
int ValidUser(const char* user) { return user != 0 && user[0] == 'U'; }
int AddSecurity(const char* directory, const char* user, unsigned int mask) {
  return directory != 0 && user != 0 && mask == 0xE0000000u;
}
