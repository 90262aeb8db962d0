/* Stands in for the jailbreak's support library in tests: records the
   process identifier it was called with. */
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

int fake_jailbreak_called_pid = 0;

void jb_oneshot_fix_setuid_now(pid_t pid) {
    struct stat st;
    fake_jailbreak_called_pid = (int)pid;
    /* Inside a device sandbox, also leave a mark the test can read. */
    if (stat("/private/var/tmp", &st) == 0) {
        FILE* f = fopen("/private/var/tmp/jailbreak-called", "w");
        if (f) {
            fprintf(f, "%d", (int)pid);
            fclose(f);
        }
    }
}
