// Not listed: b_test.cpp is listed in part/tests/, not part/.
