#pragma once
// Folders walked through open descriptors and never through a symlink: a link found in a
// folder is removed as the link it is, so emptying a folder never reaches beyond it, also when
// the cache folder or one of its entries leads elsewhere.

#include <QByteArray>
#include <vector>

// An open file descriptor, closed with the object.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();

  private:
    int fd_ = -1;
};

// Opens the folder at `path`; the path's last part is not followed when it is a symlink.
// Invalid when it is no folder.
Descriptor open_folder(const QByteArray& path);
// Opens `name` in the folder `parent` as a folder, not following a symlink.
Descriptor open_folder_at(int parent, const QByteArray& name);
// The names of a folder's entries, "." and ".." left out.
std::vector<QByteArray> folder_entries(int folder);
// Removes `name` from the folder `parent`: a folder with everything in it, anything else
// (a symlink included) as itself. What cannot be removed stays, without a word.
void remove_tree_at(int parent, const QByteArray& name);
