// Listed with listed.h.
