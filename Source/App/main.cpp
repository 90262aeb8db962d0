#include "App/SWEntryPoint.h"

int main(int argc, char* argv[]) { return SWMain(argc, argv); }
