// The name-mapping table "buildpackege": a game's name to the folder its packages are shipped under.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/routine.h"

namespace GameFramework {

class KeywordEncryption {
public:
    // The mapped folder name, or name itself when the table has no entry.
    static std::string GetValue(const std::string& name);
    // Engine streaming assets + "/" + platform name + "/buildpackege".
    static std::string TablePath();
    // Reads the table file (a frame later, as a request would answer) and fills the table; a missing or
    // unreadable file leaves it empty. The version module starts it on its routine host.
    static Engine::Routine LoadTable();
    // Deciphers the file's bytes and adds its "name|folder" lines; the first line of a name wins, lines
    // without exactly two fields are skipped. Damaged bytes add nothing.
    static void ParseTable(std::string_view bytes);
};

}  // namespace GameFramework
