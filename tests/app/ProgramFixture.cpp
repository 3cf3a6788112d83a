// The program folder of a test: the theme file, the sounds and the resources of
// this checkout and build.
#include "tests/app/ProgramFixture.h"

#include "AppTestPaths.h"

std::filesystem::path MakeProgramFolder(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sounds");
    std::filesystem::copy_file(MG_THEME_PACK, folder / "brantor.sui");
    for (const auto& entry : std::filesystem::directory_iterator(MG_SOUNDS_DIR))
        std::filesystem::copy_file(entry.path(), folder / "sounds" / entry.path().filename());
    std::filesystem::create_directories(folder / "resources");
    for (const auto& entry : std::filesystem::directory_iterator(MG_RESOURCES_DIR))
        std::filesystem::copy_file(entry.path(), folder / "resources" / entry.path().filename());
    SetProgramFolder(folder.string() + "/");
    return folder;
}
