// The main library. Its extern "C" entry points live here.
