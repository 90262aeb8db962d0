// Files of the default file types, and names that only look like them.

#include "DevicePlanter.h"

namespace DevicePopulateSteps {

void plantFileTypes(Planter& p) {
    Tags unit = {"FILETYPECLEANUP"};
    p.file(home("Documents/export.log"), unit);
    p.file(home("Documents/old.logs"), unit);
    p.file(home("Media/Downloads/notes.temp"), unit);
    // A photo and, beside it, a file whose name holds the photo's name and a
    // line break: only the second one is a log file.
    p.file(home("Media/DCIM/100APPLE/IMG_0001.JPG\n.log"), unit);
    p.bulkFile(home("Media/DCIM/100APPLE/IMG_0001.JPG"), {Tag::Keep});
    p.file(home("Documents/folder.log/inside.txt"), {Tag::Keep});
    p.link(home("Documents/hosts.log"), "/etc/hosts", {Tag::Keep});
    for (const char* name : {"ARCHIVE.LOG", "archive.log.gz", "catalog", "notes.logx"}) p.file(home("Documents/") + name, {Tag::Keep});
    // The program's own data folder, where the run's log is open.
    p.file(lib("Sweepora/previous.log"), {Tag::Keep});
}

}  // namespace DevicePopulateSteps
