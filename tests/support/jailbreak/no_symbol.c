/* A library that is not the jailbreak's: it lacks the fix-up function. */
int unrelated_function(void) { return 1; }
