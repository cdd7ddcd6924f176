// Listed with listed.cpp.
