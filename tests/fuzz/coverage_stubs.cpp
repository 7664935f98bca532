// g++ emits floating-point comparison hooks that this libFuzzer runtime does not define; they
// carry no useful feedback for these parsers, so they do nothing.
extern "C" {
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
