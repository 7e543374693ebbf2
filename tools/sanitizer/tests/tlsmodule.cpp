// A library with thread-local data, loaded at run time: each thread that touches it gets a
// dynamic TLS block of 24 bytes, which glibc allocates with malloc.
thread_local char g_block[24];

extern "C" char* touchBlock()
{
    g_block[0] = 1;
    return g_block;
}
