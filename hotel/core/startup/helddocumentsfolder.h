#pragma once

#include <QString>

namespace lodgix {

// The hotel's documents folder held open from the moment it was checked, so that a document is numbered
// and claimed in the folder that was checked: the server's share may drop while a dialog is open, leaving
// at its path the empty mount point, where numbers would start again at 1 and a document claimed there
// would be hidden once the share is back.
class HeldDocumentsFolder {
public:
    explicit HeldDocumentsFolder(const QString& folder);
    ~HeldDocumentsFolder();
    HeldDocumentsFolder(const HeldDocumentsFolder&) = delete;
    HeldDocumentsFolder& operator=(const HeldDocumentsFolder&) = delete;

    // Whether the folder's path still leads to the folder held (device and inode) and that one still holds
    // the hotel's settings file: asked right before each number is read or claimed.
    bool StillHotels() const;
    const QString& Path() const { return m_folder; }

private:
    QString m_folder;
    int m_descriptor = -1;
};

}  // namespace lodgix
