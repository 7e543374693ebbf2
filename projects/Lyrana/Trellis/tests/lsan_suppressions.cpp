// The system font library keeps caches for the life of the process by design; they are not
// ours to free, so the leak checker ignores them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
