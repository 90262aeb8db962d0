#include "Model/SWCore+Internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <queue>
#include <system_error>
#include <thread>
#include <vector>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWFileDescriptor.h"
#include "Foundation/SWSafePath.h"

// Walks a folder tree on several threads with the log of the one-thread walk.
//
// The kernel reads and removes directory entries of different folders at
// once, so one thread leaves most of a device's processors idle. Work here
// is cut into items: a folder's listing, and pieces of at most kPieceEntries
// of its entries. A visitor that removes or renames entries gets pieces of
// kSerialPieceEntries instead, one at a time for each folder (the next is
// queued when one ends): the kernel changes a folder under its lock, so the
// threads are better off on different folders. Any thread takes the earliest item in the one-thread
// walk's order (a priority queue of keys: the entry's position at every
// depth), runs the visitor on each entry and writes what it finds into the
// item's own output. The thread that started the walk commits those outputs
// in that order, descending into a folder's output where its entry was met,
// so the log, the counters and the order of the folders' removals (leave(),
// run only when committing) are the one-thread walk's. It runs an item
// itself when that item is the next to commit and still waiting, and helps
// with others meanwhile.
//
// Every rule of the one-thread walk holds: a folder is opened relative to
// its parent's descriptor (O_NOFOLLOW), entries are acted on relative to the
// descriptor that listed them, and the same visitor decides for each entry.
// Memory and descriptors are bounded by the pool, not by the tree: at most
// kWindowPerThread items per thread run or wait to be committed, and
// folders deeper than kParallelDepth below the root are walked by the
// committing thread with the one-thread walk (which keeps at most 64
// folders open however deep the tree).

namespace {

constexpr unsigned kMaxWalkThreads = 8;
constexpr size_t kPieceEntries = 64;
constexpr size_t kSerialPieceEntries = 1024;
// What one piece may keep until it is committed: each entry costs at most
// its path twice (its log line, and its folder's node when it is one), so a
// piece of a deep folder, whose paths are long, takes fewer entries. Without
// it the mobile user could make the window hold 1024 paths of several
// kilobytes per piece by nesting long folder names.
constexpr size_t kPieceBytes = 1 << 20;
constexpr size_t kWindowPerThread = 4;
constexpr size_t kParallelDepth = 24;

std::atomic<unsigned> walkThreadLimit{0};

unsigned processorsAvailable() {
    static const unsigned processors = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
            return static_cast<unsigned>(CPU_COUNT(&set));
        }
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? static_cast<unsigned>(online) : 1u;
    }();
    return processors;
}

}  // namespace

void SWCore::setWalkThreadLimit(unsigned threads) { walkThreadLimit.store(threads, std::memory_order_relaxed); }

unsigned SWCore::walkThreads() {
    unsigned threads = std::min(processorsAvailable(), kMaxWalkThreads);
    unsigned limit = walkThreadLimit.load(std::memory_order_relaxed);
    if (limit != 0) threads = std::min(threads, limit);
    return std::max(threads, 1u);
}

class SWCore::ParallelWalk {
public:
    ParallelWalk(SWCore& core, const WalkVisitor& visitor, unsigned threads)
        : core_(core),
          visitor_(visitor),
          direct_(core),
          pieceEntries_(visitor.changesFolders ? kSerialPieceEntries : kPieceEntries),
          maxWorkers_(threads - 1),
          window_(kWindowPerThread * threads) {}

    ~ParallelWalk() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (auto& worker : workers_) worker.join();
    }

    uint64_t run(int rootFd, std::string_view rootPath) {
        auto root = std::make_shared<Node>();
        // Kept until the workers have stopped, whatever happens.
        root_ = root;
        root->path = NSStringPathAdditions::stringByTrimmingTrailingSlashes(std::string(rootPath));
        root->fd = SWFileDescriptor(fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
        if (!root->fd) return 0;
        root->listItem.node = root.get();
        {
            std::lock_guard lock(mutex_);
            push(&root->listItem);
        }
        commitNode(*root);
        return committedBytes_ + direct_.total();
    }

    // The one-thread walk, for one thread and for deep folders.
    class Sequential final : public SWDirectoryVisitor {
    public:
        Sequential(const WalkVisitor& visitor, Output& out) : visitor_(visitor), out_(out) {}
        bool enter(SWDirectoryEntry& entry) override { return visitor_.enter(entry, out_); }
        void leave(SWDirectoryEntry& entry, bool listed) override { visitor_.leave(entry, listed, out_); }
        void replaced(SWDirectoryEntry& entry) override { out_.skipping(entry.path(), SWCoreLogText::kReplacedFolder); }

    private:
        const WalkVisitor& visitor_;
        Output& out_;
    };

private:
    struct Node;

    // What one piece found, in order: log entries, lines of items skipped,
    // and the folders to walk into, each at its place among them.
    struct Record {
        enum Kind : uint8_t { Entry, Skipping, Folder };
        uint32_t value;  // the end of its text; a folder's index in folders
        Kind kind;
    };

    class PieceOutput final : public Output {
    public:
        void entry(std::string_view path) override {
            SWCoreLogText::appendLoggable(text_, path);
            records_.push_back({static_cast<uint32_t>(text_.size()), Record::Entry});
        }
        // The path, a NUL (which no path holds), then why.
        void skipping(std::string_view path, std::string_view why) override {
            text_.append(path).push_back('\0');
            text_.append(why);
            records_.push_back({static_cast<uint32_t>(text_.size()), Record::Skipping});
        }
        void bytes(uint64_t count) override { bytes_ += count; }
        void folder(std::shared_ptr<Node> node) {
            records_.push_back({static_cast<uint32_t>(folders_.size()), Record::Folder});
            folders_.push_back(std::move(node));
        }

        std::string text_;
        std::vector<Record> records_;
        std::vector<std::shared_ptr<Node>> folders_;
        uint64_t bytes_ = 0;
    };

    // Pending until pushed (a folder's next piece, when one thread at a time
    // takes its pieces).
    enum class State : uint8_t { Pending, Queued, Running, Done };

    struct Item {
        Node* node = nullptr;
        uint32_t index = 0;  // 0: the folder's listing; n: its n-th piece
        State state = State::Pending;
        PieceOutput out;
    };

    struct Node : std::enable_shared_from_this<Node> {
        std::shared_ptr<Node> parent;  // holds a use of its descriptor until this folder is committed
        std::string name;              // in the parent
        std::string path;
        std::vector<uint32_t> key;     // the position in the walk: piece and entry at every depth
        size_t depth = 0;              // as an entry; the root is 0
        bool deep = false;             // walked by the committing thread alone
        // What the visitor decided on (the entry's attributes, when it read
        // them): only that folder is opened as this one.
        struct stat decided {};
        bool decidedKnown = false;
        bool replaced = false;         // another folder stood at its name when it was opened
        SWFileDescriptor fd;
        // The listing, every piece and every folder below not yet committed
        // hold the descriptor; the last to let go closes it.
        std::atomic<int> uses{1};
        bool listed = false;
        size_t pieceEntries = 1;       // entries per piece, set when listed
        struct stat attributes {};     // read when listed, for the entries' owner checks
        bool attributesKnown = false;
        SWDirectoryListing listing;
        Item listItem;
        std::vector<Item> pieces;
    };

    static void release(Node& node) {
        if (node.uses.fetch_sub(1, std::memory_order_acq_rel) == 1) node.fd.reset();
    }

    // The walk's order: the node's key, then the piece's number after it.
    static bool later(const Item* a, const Item* b) {
        const auto& ka = a->node->key;
        const auto& kb = b->node->key;
        size_t la = ka.size() + (a->index != 0), lb = kb.size() + (b->index != 0);
        for (size_t i = 0; i < std::min(la, lb); ++i) {
            uint32_t va = i < ka.size() ? ka[i] : a->index;
            uint32_t vb = i < kb.size() ? kb[i] : b->index;
            if (va != vb) return va > vb;
        }
        return la > lb;
    }
    struct Later {
        bool operator()(const Item* a, const Item* b) const { return later(a, b); }
    };

    // ---- scheduling (with mutex_ held) ---------------------------------------------

    void push(Item* item) {
        item->state = State::Queued;
        queue_.push(item);
        if (idle_ > 0) {
            work_.notify_one();
        } else if (workers_.size() < maxWorkers_ && queue_.size() > 1) {
            // Threads start once there is work beside the next item to commit.
            try {
                workers_.emplace_back([this] { workerLoop(); });
            } catch (const std::system_error&) {
                // No more threads to be had: the walk goes on with those it has.
                maxWorkers_ = workers_.size();
            }
        }
    }

    void runLocked(Item& item, std::unique_lock<std::mutex>& lock) {
        item.state = State::Running;
        ++started_;
        lock.unlock();
        perform(item);
        lock.lock();
        item.state = State::Done;
    }

    void workerLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (!stop_ && (queue_.empty() || started_ >= window_)) {
                ++idle_;
                work_.wait(lock);
                --idle_;
            }
            if (stop_) return;
            Item* item = queue_.top();
            queue_.pop();
            runLocked(*item, lock);
            done_.notify_one();
        }
    }

    // The committing thread: until the item is done, runs it when it waits
    // (it is then the earliest in the queue), or else helps with the next.
    void waitFor(Item& item) {
        std::unique_lock lock(mutex_);
        while (item.state != State::Done) {
            if (item.state == State::Queued) {
                Item* top = queue_.top();
                queue_.pop();
                runLocked(*top, lock);
            } else if (!queue_.empty() && started_ < window_) {
                Item* next = queue_.top();
                queue_.pop();
                runLocked(*next, lock);
            } else {
                done_.wait(lock);
            }
        }
    }

    // Its output is being committed: it no longer counts against the window.
    void retire() {
        std::lock_guard lock(mutex_);
        --started_;
        if (idle_ > 0) work_.notify_one();
    }

    // ---- the work (any thread) -----------------------------------------------------------

    void perform(Item& item) {
        if (item.index == 0) {
            list(*item.node);
        } else {
            walkPiece(*item.node, item.index - 1);
        }
    }

    size_t piecesOf(const Node& node) const {
        size_t perEntry = 2 * (node.path.size() + NAME_MAX + 2) + sizeof(Node);
        return std::clamp<size_t>(kPieceBytes / perEntry, 1, pieceEntries_);
    }

    // Opens the child's folder as the visitor decided on it; its
    // attributes are read from the descriptor opened.
    static SWFileDescriptor openDecided(Node& parent, Node& child) {
        SWSafePath::CheckedFolder folder = SWSafePath::openDecidedChildDirectory(
            parent.fd.get(), child.name.c_str(), child.decidedKnown ? &child.decided : nullptr);
        child.replaced = folder.replaced;
        child.attributes = folder.attributes;
        child.attributesKnown = folder.fd.valid();
        return std::move(folder.fd);
    }

    void list(Node& node) {
        if (node.parent) {
            node.fd = openDecided(*node.parent, node);
        } else {
            node.attributesKnown = fstat(node.fd.get(), &node.attributes) == 0;
        }
        if (node.fd && node.listing.read(node.fd.get())) {
            node.listed = true;
            node.pieceEntries = piecesOf(node);
            size_t count = (node.listing.size() + node.pieceEntries - 1) / node.pieceEntries;
            node.pieces.resize(count);
            for (size_t i = 0; i < count; ++i) {
                node.pieces[i].node = &node;
                node.pieces[i].index = static_cast<uint32_t>(i + 1);
            }
            node.uses.fetch_add(static_cast<int>(count), std::memory_order_relaxed);
            std::lock_guard lock(mutex_);
            if (visitor_.changesFolders) {
                if (count > 0) push(&node.pieces[0]);
            } else {
                for (auto& piece : node.pieces) push(&piece);
            }
        }
        release(node);
    }

    void walkPiece(Node& node, size_t piece) {
        PieceOutput& out = node.pieces[piece].out;
        size_t begin = piece * node.pieceEntries, end = std::min(node.listing.size(), begin + node.pieceEntries);
        std::string path = node.path;
        std::vector<Item*> folders;
        for (size_t i = begin; i < end; ++i) {
            const char* name = node.listing.name(i);
            path.resize(node.path.size());
            SWAppendPathComponent(path, name);
            SWDirectoryEntry entry(node.fd.get(), name, node.listing.type(i), path, node.depth + 1);
            if (node.attributesKnown) entry.setFolderAttributes(&node.attributes);
            if (!visitor_.enter(entry, out) || !entry.isDirectory()) continue;
            auto child = std::make_shared<Node>();
            node.uses.fetch_add(1, std::memory_order_relaxed);
            child->parent = node.shared_from_this();
            child->name = name;
            child->path = path;
            child->key.reserve(node.key.size() + 2);
            child->key = node.key;
            child->key.push_back(static_cast<uint32_t>(piece + 1));
            child->key.push_back(static_cast<uint32_t>(i - begin + 1));
            child->depth = node.depth + 1;
            child->deep = child->depth >= kParallelDepth;
            if (const struct stat* decided = entry.attributesIfRead()) {
                child->decided = *decided;
                child->decidedKnown = true;
            }
            child->listItem.node = child.get();
            if (!child->deep) folders.push_back(&child->listItem);
            out.folder(std::move(child));
        }
        bool next = visitor_.changesFolders && piece + 1 < node.pieces.size();
        if (!folders.empty() || next) {
            std::lock_guard lock(mutex_);
            for (Item* item : folders) push(item);
            if (next) push(&node.pieces[piece + 1]);
        }
        release(node);
    }

    // ---- committing (the thread that started the walk) -----------------------------------------

    void commitNode(Node& node) {
        waitFor(node.listItem);
        retire();
        for (auto& piece : node.pieces) {
            waitFor(piece);
            retire();
            PieceOutput& out = piece.out;
            std::string_view text = out.text_;
            size_t start = 0;
            for (const Record& record : out.records_) {
                switch (record.kind) {
                    case Record::Entry:
                        core_.countLoggedEntry(text.substr(start, record.value - start));
                        start = record.value;
                        break;
                    case Record::Skipping: {
                        std::string_view line = text.substr(start, record.value - start);
                        size_t nul = line.find('\0');
                        core_.appendSkippingLine(line.substr(0, nul), line.substr(nul + 1));
                        start = record.value;
                        break;
                    }
                    case Record::Folder:
                        commitFolder(node, *out.folders_[record.value]);
                        out.folders_[record.value].reset();
                        break;
                }
            }
            committedBytes_ += out.bytes_;
            out = PieceOutput();
        }
    }

    void commitFolder(Node& parent, Node& child) {
        bool listed = false;
        if (child.deep) {
            if (SWFileDescriptor fd = openDecided(parent, child)) {
                listed = true;
                Sequential sequential(visitor_, direct_);
                SWWalkDirectory(fd.get(), child.path, sequential);
            }
        } else {
            commitNode(child);
            listed = child.listed;
        }
        SWDirectoryEntry entry(parent.fd.get(), child.name.c_str(), DT_DIR, child.path, child.depth);
        if (parent.attributesKnown) entry.setFolderAttributes(&parent.attributes);
        if (child.replaced) direct_.skipping(child.path, SWCoreLogText::kReplacedFolder);
        visitor_.leave(entry, listed, direct_);
        child.parent.reset();
        release(parent);
    }

    SWCore& core_;
    const WalkVisitor& visitor_;
    DirectOutput direct_;
    const size_t pieceEntries_;
    uint64_t committedBytes_ = 0;
    std::shared_ptr<Node> root_;

    std::mutex mutex_;
    std::condition_variable work_;  // workers wait here for items
    std::condition_variable done_;  // the committing thread waits here
    std::priority_queue<Item*, std::vector<Item*>, Later> queue_;
    size_t started_ = 0;  // items run or running, not yet being committed
    unsigned idle_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
    size_t maxWorkers_;
    const size_t window_;
};

uint64_t SWCore::walk(int fd, std::string_view path, const WalkVisitor& visitor, bool oneThread) {
    unsigned threads = oneThread ? 1 : walkThreads();
    if (threads <= 1) {
        DirectOutput out(*this);
        ParallelWalk::Sequential sequential(visitor, out);
        SWWalkDirectory(fd, path, sequential);
        return out.total();
    }
    ParallelWalk walk(*this, visitor, threads);
    return walk.run(fd, path);
}
