// Sanitizer settings every fuzz target starts with; ASAN_OPTIONS and
// UBSAN_OPTIONS given at run time still take precedence.

extern "C" const char* __asan_default_options()
{
    // Two things made a target's memory grow by millions of inputs, to over
    // 700 MB, without any leak. ASan holds freed memory back before reuse,
    // 256 MB by default; 16 MB still holds far more than one input frees, so
    // a use after free within an input is caught as before. And ASan keeps
    // the call stack of every allocation once; Qt is built without frame
    // pointers, so the stacks of its allocations come out different each
    // time and that store grew without end, at a cost to every allocation.
    // Two frames of them are kept: for the whole stacks of a failure, run
    // its input again with ASAN_OPTIONS=malloc_context_size=30.
    return "quarantine_size_mb=16:malloc_context_size=2";
}

extern "C" const char* __ubsan_default_options()
{
    // The report of undefined behaviour says where it came from.
    return "print_stacktrace=1";
}
