// The model tests' recording writer, built into this test program as well, so that layout
// tests can tell what reached the database.
#include "model/TRecordingWriter.cpp"
