#pragma once
// What reads a TextStore and must hear of its changes, told by the store as each happens, so
// that nobody has to watch it. A reader leaves its store when it goes, and a store that goes
// first lets its readers go.
//
// Functions
//   Read(store)          starts hearing of `store`'s changes (one store at a time).
//   StoreChanged(change) called after each change: Appended (lines at the end; what was there
//                        still where it was, though an open last line may have been closed) or
//                        Edited (the operator's edit or a clear: positions may be stale).

#include <QtGlobal>

namespace kx4 {

class TextStore;

enum class StoreChange { Appended, Edited };

class StoreReader {
public:
    virtual void StoreChanged(StoreChange change) = 0;

protected:
    StoreReader() = default;
    ~StoreReader();
    Q_DISABLE_COPY_MOVE(StoreReader)

    void Read(const TextStore &store);

private:
    friend class TextStore;
    const TextStore *m_read = nullptr;
};

} // namespace kx4
