/* A stand-in for setup.so that lacks its last entry point, AddSecurity. */
int FATCheck(const char* path) { return path != 0; }
int ValidUser(const char* user) { return user != 0; }
