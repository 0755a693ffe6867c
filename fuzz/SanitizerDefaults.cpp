// Sanitizer settings every fuzz target starts with; ASAN_OPTIONS and
// UBSAN_OPTIONS given at run time still take precedence.

extern "C" const char* __asan_default_options()
{
    // ASan holds freed memory back before reuse (256 MB by default). Millions
    // of short inputs fill all of it, so a target's memory grows to several
    // hundred MB without any leak, and every fresh allocation then costs page
    // faults. 16 MB still holds far more than one input frees, so a use after
    // free within an input is caught as before.
    return "quarantine_size_mb=16";
}

extern "C" const char* __ubsan_default_options()
{
    // The report of undefined behaviour says where it came from.
    return "print_stacktrace=1";
}
