// Temporary files and the names the temporary-files step spares.

#include "DevicePlanter.h"

namespace DevicePopulateSteps {

void plantTemporary(Planter& p) {
    Tags unit = {"TEMPFILES"};
    const std::string tmp = "/private/var/tmp";
    p.file(tmp + "/log-upload-2024.txt", unit);
    // The file is untagged and the logs folder is recorded with the step's tag, so the folder is
    // taken whole.
    p.file(tmp + "/logs/upload.txt");
    p.record(tmp + "/logs", unit);
    p.file(tmp + "/cache/MediaCache/diskcacherepository.plist", unit);
    // This entry also carries the tag for file types that are not analysed.
    p.file(tmp + "/com.apple.mobileinstallation.tmp", {"TEMPFILES", Tag::FileTypesNotAnalysed});
    for (size_t i = 0; i < p.bulk(); ++i) p.bulkFile(tmp + fmt::format("/AppleSupport-{}.bin", i), unit);
    // The last two names repeat two spared names one level down, in sub, and must be spared there
    // too.
    for (const char* name : {"sock", "sshstate", "SpringBoard_reboot_flag", ".iomfgamma.dat", ".pangu93loaded",
                             "jailbreakd.pid", "slide.txt", "com.apple.bluedaemon.pid", "sub/sock", "sub/slide.txt"})
        p.file(tmp + "/" + name, {Tag::Keep});
    // Links to a system folder, to the user's documents and one named like a temporary file are
    // all kept, along with what they lead to.
    p.link(tmp + "/etc", "/etc", {Tag::Keep});
    p.link(tmp + "/mobile-documents", "/private/var/mobile/Documents", {Tag::Keep});
    p.link(tmp + "/hosts.tmp", "/etc/hosts", {Tag::Keep});
    p.file("/private/var/spool/mdt/mdt-1.dat", unit);
    p.file("/private/var/spool/mdt/queue/job");
    p.record("/private/var/spool/mdt/queue", unit);
    // An app archive in the Media folder is taken by this step, although it is outside tmp.
    p.bulkFile(home("Media/ApplicationArchives/Chrome.ipa"), unit);
}

}  // namespace DevicePopulateSteps
