// Preloaded into the sanitized test programs by scripts/test-sanitize. The
// OpenGL loader unloads the Mesa driver before the process ends, and a leak
// report can then name neither the driver nor its functions, so the driver's
// suppressions would not apply. Keeping every library loaded keeps the names.
extern "C" int dlclose(void*)
{
    return 0;
}
