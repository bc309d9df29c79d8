// A shared library that is no game module: it exports no registration entry point.
extern "C" __attribute__((visibility("default"))) int HGameTestNotAModule() { return 42; }
