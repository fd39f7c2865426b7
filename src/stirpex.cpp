// The main library. Its extern "C" entry points are in window/forms/uStirpexExports.cpp.
