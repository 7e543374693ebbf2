/* The sanitizer runtime's options that every program and test of a sanitizer build starts with,
 * linked into each of them (an option given in ASAN_OPTIONS still wins).
 *
 * intercept_tls_get_addr=0: the runtime (GCC 12's, as LLVM's up to 16) takes a thread's dynamic
 * TLS block that the allocator placed 16 bytes into a page for one that carries the header of
 * glibc 2.19 to 2.24, and reads the allocator's own chunk header in front of it as that block's
 * place and size. The leak checker's tracer then scans that range and dies ("Tracer caught
 * signal 11"), at random, as addresses fall. Without the interception the blocks are still seen:
 * glibc since 2.25 allocates them with malloc, and each thread's vector of them points there. */
const char* __asan_default_options(void);

const char* __asan_default_options(void)
{
    return "intercept_tls_get_addr=0";
}
