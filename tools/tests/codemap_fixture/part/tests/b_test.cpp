// Listed in the folder a_test.cpp lends.
