/*
 * Descriptor owns one file descriptor and closes it unless release hands it on; the open functions
 * return it invalid when the open fails. remove_tree_at walks depth first, removing a folder's
 * entries before the folder itself, since a folder that still holds entries cannot be removed.
 */
#include "common/folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this check, self-assignment would close the descriptor it then keeps.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

int Descriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

Descriptor open_folder(const QByteArray& path) {
    return Descriptor(
        ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

Descriptor open_folder_at(int parent, const QByteArray& name) {
    return Descriptor(::openat(parent, name.constData(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

std::vector<QByteArray> folder_entries(int folder) {
    std::vector<QByteArray> names;
    // The listing reads through a descriptor of its own, so `folder` stays open and unmoved.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    // On success the DIR owns listing and closedir closes it; on failure it is still this
    // function's to close.
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void remove_tree_at(int parent, const QByteArray& name) {
    // A folder is opened without following a link; a link, or anything else, is unlinked.
    if (const Descriptor folder = open_folder_at(parent, name); folder.valid()) {
        for (const QByteArray& entry : folder_entries(folder.get()))
            remove_tree_at(folder.get(), entry);
        ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
        return;
    }
    ::unlinkat(parent, name.constData(), 0);
}
