// Folders the program works with.
#pragma once
#include <QString>
#include <optional>

namespace platform {

// The folder of the running executable, ending with '/'.
QString ProgramFolder();
// The user's documents folder without a trailing '/', or nothing when it cannot be determined.
std::optional<QString> DocumentsFolder();

// Test seams: override the two folders (empty optional = not determinable).
void SetProgramFolderForTests(const QString& folder);
void SetDocumentsFolderForTests(std::optional<QString> folder);
void ResetFolderOverrides();

}  // namespace platform
