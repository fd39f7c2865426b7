// The model tests' recording writer, built into this test program as well, so that the data
// form's tests can tell what reached the database.
#include "TRecordingWriter.cpp"
