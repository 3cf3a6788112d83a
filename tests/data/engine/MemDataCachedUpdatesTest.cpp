// Cached updates: changes kept per record with rollback copies, applied,
// committed, cancelled, reverted and restored; and the direct path that
// calls the owner at once.
#include "tests/data/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Id, a heap string and a memo, so that rollback copies share strings and
// blobs.
std::vector<FieldSpec> Fields()
{
    // The tests refer to these fields by number: 1 for Id, 2 for Name, 3 for Memo.
    return {{"Id", dcInt32, 4}, {"Name", dcExtString, 4, 20}, {"Memo", dcMemo, 4}};
}

void Fill(TTestData& data, int count)
{
    // Ids run from 1 to count, and each record's name and memo end in its id. Rows and Listed
    // depend on this.
    for (int i = 1; i <= count; ++i)
        data.AppendValues({Variant(i), Variant("name" + std::to_string(i)), Variant("memo" + std::to_string(i))});
}

// An open record set of `count` records in cached-update mode.
struct TCachedData {
    // Records are filled before cached updates are switched on, so they start as unmodified and
    // nothing is pending.
    explicit TCachedData(int count)
    {
        data.Start();
        Fill(data, count);
        data.SetCachedUpdates(true);
    }
    TTestData data{Fields()};
};

// Edits the current record as the dataset does: the edit buffer takes
// over the stored strings, the stored record gets copies, and posting
// writes the buffer back.
// A record buffer freed on every way out.
struct TBuffer {
    explicit TBuffer(TTestData& d) : data(d), buffer(d.AllocRecBuf()) {}
    ~TBuffer() { data.FreeRecBuf(buffer); }
    // Copying is disabled so each buffer is freed exactly once.
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;
    TTestData& data;
    void* buffer;
};

// The record is read into a buffer, put into edit, changed and posted. If posting throws,
// CancelRecord undoes the edit before the error is rethrown, and TBuffer frees the buffer in both
// cases.
void Edit(TTestData& data, const std::function<void(void*)>& change)
{
    TBuffer edit(data);
    data.GetRecord(edit.buffer);
    data.EditRecord(edit.buffer);
    change(edit.buffer);
    try {
        data.PostRecord(edit.buffer);
    } catch (...) {
        data.CancelRecord(edit.buffer);
        throw;
    }
}

void SetName(TTestData& data, const std::string& name)
{
    Edit(data, [&](void* buffer) { data.PutFieldAsVariant(2, buffer, Variant(name)); });
}

void Append(TTestData& data, int id, const std::string& name)
{
    // In cached mode the appended record becomes current and is listed with status A.
    data.AppendValues({Variant(id), Variant(name), Variant("new memo")});
}

void GoTo(TTestData& data, int id)
{
    // Walks from the start through the visible records only, until the Id matches. That record is
    // then current. An id that is filtered out or missing fails the test at EOF.
    void* buffer = data.AllocRecBuf();
    data.SetToBegin();
    for (;;) {
        data.GetNextRecord(buffer);
        ASSERT_FALSE(data.GetEOF()) << "no record " << id;
        if (data.GetFieldAsVariant(1, buffer).AsInteger() == id)
            break;
    }
    data.FreeRecBuf(buffer);
}

// "id:name" of every visible record, in order, checking the numbering.
std::vector<std::string> Rows(TTestData& data)
{
    // Also checks that record numbers count 1, 2, 3… over the visible records and that the record
    // count equals the number of rows seen.
    std::vector<std::string> rows;
    void* buffer = data.AllocRecBuf();
    data.SetToBegin();
    for (;;) {
        data.GetNextRecord(buffer);
        if (data.GetEOF())
            break;
        rows.push_back(data.GetFieldAsVariant(1, buffer).AsString() + ":" +
                       VarToStr(data.GetFieldAsVariant(2, buffer)));
        EXPECT_EQ(data.GetRecordNo(), static_cast<int32_t>(rows.size()));
    }
    data.FreeRecBuf(buffer);
    EXPECT_EQ(data.GetRecordCount(), static_cast<int32_t>(rows.size()));
    return rows;
}

// The ids of the listed changes, in list order, with their status.
std::string Listed(TTestData& data)
{
    // Letters are indexed by the item's Status value. The tests show M for updated, A for appended
    // and D for deleted records.
    static const char* const kStatus[] = {"U", "M", "A", "D"};
    std::string text;
    // Walks the change list from FirstCacheItem through Next and checks that its last entry is
    // LastCacheItem. An empty list must have both ends null.
    for (TCacheItem* entry = data.FirstCacheItem(); entry; entry = entry->Next) {
        const uint8_t* record = data.BlockManager().GetRecordPtr(entry->Item);
        if (!text.empty())
            text += " ";
        text += kStatus[data.BlockManager().Item(entry->Item)->Status];
        text += data.GetFieldAsVariant(1, record).AsString();
        if (!entry->Next) {
            EXPECT_EQ(entry, data.LastCacheItem());
        }
    }
    if (!data.FirstCacheItem()) {
        EXPECT_EQ(data.LastCacheItem(), nullptr);
    }
    return text;
}

// Records what the owner is asked to apply, reading the two buffers the
// run fills, and answers with scripted actions (urApplied once the script
// runs out).
struct TOwner {
    // Each call is logged as "kind old>new", using the Name of the old and new buffers.
    std::vector<std::string> calls;
    std::vector<TUpdateRecAction> script;
    std::function<void()> during;
    TTestData* data = nullptr;
    void* newBuf = nullptr;
    void* oldBuf = nullptr;

    // The buffers are detached from the data before being freed, so the data never keeps pointers
    // to freed memory. Nothing is done if Attach was never called.
    ~TOwner()
    {
        if (data) {
            data->SetCacheRecBuf(nullptr, nullptr);
            data->FreeRecBuf(newBuf);
            data->FreeRecBuf(oldBuf);
        }
    }

    // Both buffers are registered with SetCacheRecBuf. The apply run fills them with the record's
    // old and new values before calling OnApplyRecord, and the log reads them there.
    void Attach(TTestData& target)
    {
        data = &target;
        newBuf = target.AllocRecBuf();
        oldBuf = target.AllocRecBuf();
        target.SetCacheRecBuf(newBuf, oldBuf);
        target.OnApplyRecord = [this](TUpdateRecKind kind, TUpdateRecAction& action) {
            // Indexed by the apply kind: update, insert or delete.
            static const char* const kKind[] = {"update", "insert", "delete"};
            calls.push_back(std::string(kKind[static_cast<int>(kind)]) + " " +
                            VarToStr(data->GetFieldAsVariant(2, oldBuf)) + ">" +
                            VarToStr(data->GetFieldAsVariant(2, newBuf)));
            // Runs before the action is chosen, so a test can change the data while a record is
            // being applied.
            if (during)
                during();
            // Actions are used from the front. Once the script is empty every call is answered
            // urApplied.
            if (script.empty()) {
                action = urApplied;
            } else {
                action = script.front();
                script.erase(script.begin());
            }
        };
    }
};

void RewriteMemo(TTestData& data, const std::string& text)
{
    Edit(data, [&](void* buffer) {
        // Cutting the memo to 0 and then writing at 0 replaces the whole memo in the edit buffer.
        data.TruncateBlob(3, buffer, 0);
        data.WriteBlob(3, buffer, 0, static_cast<uint32_t>(text.size()), text.data());
    });
}

}  // namespace

TEST(TMemData, SwitchingCachedUpdatesOnHidesDeletedRecords)
{
    TCachedData cached(3);
    TTestData& data = cached.data;
    EXPECT_TRUE(data.CachedUpdates());
    // In cached mode the default filter shows unmodified, updated and appended records but hides
    // deleted ones.
    EXPECT_EQ(data.FilterItemTypes(), ItemTypeBit(isUnmodified) | ItemTypeBit(isUpdated) | ItemTypeBit(isAppended));
    GoTo(data, 2);
    data.DeleteRecord();
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:name1", "3:name3"}));
    EXPECT_EQ(Listed(data), "D2");
    EXPECT_TRUE(data.GetUpdatesPending());
}

TEST(TMemData, UpdateThenDeleteKeepsTheValuesBeforeTheUpdate)
{
    TCachedData cached(3);
    TTestData& data = cached.data;
    GoTo(data, 2);
    // Deleting an updated record turns its one entry into D. The deleted record keeps the values
    // from before the update.
    SetName(data, "changed");
    EXPECT_EQ(data.GetUpdateStatus(), isUpdated);
    EXPECT_EQ(data.GetUpdateResult(), urNone);
    data.DeleteRecord();
    EXPECT_EQ(Listed(data), "D2");
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:name1", "3:name3"}));
    // Shown again, the deleted record carries its old values.
    data.SetFilterItemTypes(ItemTypeBit(isDeleted));
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"2:name2"}));
    GoTo(data, 2);
    EXPECT_EQ(data.GetUpdateStatus(), isDeleted);
}

TEST(TMemData, InsertThenDeleteLeavesNothingPending)
{
    TCachedData cached(2);
    TTestData& data = cached.data;
    Append(data, 3, "third");
    EXPECT_EQ(data.GetUpdateStatus(), isAppended);
    EXPECT_EQ(Listed(data), "A3");
    EXPECT_TRUE(data.GetUpdatesPending());
    // Deleting an appended record removes its entry altogether, so nothing is left to apply.
    data.DeleteRecord();
    EXPECT_EQ(Listed(data), "");
    EXPECT_FALSE(data.GetUpdatesPending());
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:name1", "2:name2"}));
}

TEST(TMemData, TwoUpdatesKeepTheRollbackOfTheFirst)
{
    TCachedData cached(2);
    TTestData& data = cached.data;
    GoTo(data, 1);
    // Two updates and a memo rewrite still make one M entry. GetOldRecord returns the values from
    // before the first change.
    SetName(data, "once");
    SetName(data, "twice");
    RewriteMemo(data, "rewritten");
    EXPECT_EQ(Listed(data), "M1");
    void* old = data.AllocRecBuf();
    data.GetOldRecord(old);
    EXPECT_EQ(data.GetFieldAsVariant(2, old).AsString(), "name1");
    EXPECT_EQ(data.GetFieldAsVariant(3, old).AsString(), "memo1");
    EXPECT_EQ(data.Value(2).AsString(), "twice");
    EXPECT_EQ(data.Value(3).AsString(), "rewritten");
    data.FreeRecBuf(old);
    // An unchanged record's old record is itself.
    GoTo(data, 2);
    old = data.AllocRecBuf();
    data.GetOldRecord(old);
    EXPECT_EQ(data.GetFieldAsVariant(2, old).AsString(), "name2");
    data.FreeRecBuf(old);
}

TEST(TMemData, ApplyHandsChangesOverInTheOrderTheyWereFirstMade)
{
    TCachedData cached(4);
    TTestData& data = cached.data;
    GoTo(data, 3);
    SetName(data, "three");
    Append(data, 5, "five");
    GoTo(data, 1);
    data.DeleteRecord();
    GoTo(data, 3);
    SetName(data, "THREE");
    GoTo(data, 2);
    TOwner owner;
    owner.Attach(data);
    data.ApplyUpdates();
    // Record 3 stays first because its first change came first, and the owner sees its latest
    // name. For the delete, both buffers hold the deleted values.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"update name3>THREE", "insert five>five", "delete name1>name1"}));
    EXPECT_FALSE(data.GetUpdatesPending());
    // After the run the record that was current before, 2, is current again.
    EXPECT_EQ(data.GetUpdateResult(), urNone);  // record 2 is current again and unchanged
    EXPECT_EQ(data.Value(1).AsInteger(), 2);
    // Applied changes stay listed until they are committed.
    EXPECT_EQ(Listed(data), "M3 A5 D1");
    owner.calls.clear();
    // Applied entries are not applied again, so a second run makes no calls.
    data.ApplyUpdates();
    EXPECT_TRUE(owner.calls.empty());
    data.CommitUpdates();
    EXPECT_EQ(Listed(data), "");
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"2:name2", "3:THREE", "4:name4", "5:five"}));
    // 0xFF shows every status, yet only 4 records remain: the committed delete removed record 1.
    data.SetFilterItemTypes(0xFF);
    EXPECT_EQ(Rows(data).size(), 4u);  // the deleted record is gone for good
}

TEST(TMemData, RetryAppliesAgainAndSkipLeavesTheChangeListed)
{
    TCachedData cached(3);
    TTestData& data = cached.data;
    for (int id : {1, 2, 3}) {
        GoTo(data, id);
        SetName(data, "n" + std::to_string(id));
    }
    TOwner owner;
    owner.Attach(data);
    // urRetry calls the owner again for the same record, so record 1 is logged twice. urSkip
    // leaves record 2 pending with result urSkip.
    owner.script = {urRetry, urApplied, urSkip, urApplied};
    data.ApplyUpdates();
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"update name1>n1", "update name1>n1", "update name2>n2", "update name3>n3"}));
    EXPECT_TRUE(data.GetUpdatesPending());
    GoTo(data, 2);
    EXPECT_EQ(data.GetUpdateResult(), urSkip);
    // Commit applies what is pending (record 2 again, now accepted), then
    // makes everything final.
    owner.calls.clear();
    // Commit applies only record 2. urFail leaves it listed as updated with result urFail, while
    // applied record 1 becomes unmodified.
    owner.script = {urFail};
    data.CommitUpdates();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"update name2>n2"}));
    EXPECT_EQ(Listed(data), "M2");
    GoTo(data, 2);
    EXPECT_EQ(data.GetUpdateResult(), urFail);
    EXPECT_EQ(data.GetUpdateStatus(), isUpdated);
    GoTo(data, 1);
    EXPECT_EQ(data.GetUpdateStatus(), isUnmodified);
    // A new change after the commit is listed behind the one left.
    SetName(data, "again");
    // A change made after the commit is listed behind the entry that remains.
    EXPECT_EQ(Listed(data), "M2 M1");
}

TEST(TMemData, CommitKeepsTheUnappliedChangesLinkedInOrder)
{
    TCachedData cached(5);
    TTestData& data = cached.data;
    for (int id : {1, 2, 3, 4, 5}) {
        GoTo(data, id);
        SetName(data, "x" + std::to_string(id));
    }
    TOwner owner;
    owner.Attach(data);
    // Records 2 and 4 are skipped by the apply and again by the commit. They stay listed in their
    // first order, and CancelUpdates reverts only them.
    owner.script = {urApplied, urSkip, urApplied, urSkip, urApplied};
    data.ApplyUpdates();
    owner.script = {urSkip, urSkip};
    data.CommitUpdates();
    EXPECT_EQ(Listed(data), "M2 M4");
    data.CancelUpdates();
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:x1", "2:name2", "3:x3", "4:name4", "5:x5"}));
}

TEST(TMemData, AnExceptionFromTheOwnerStopsTheRunAtTheFailingRecord)
{
    TCachedData cached(3);
    TTestData& data = cached.data;
    for (int id : {1, 2, 3}) {
        GoTo(data, id);
        SetName(data, "n" + std::to_string(id));
    }
    GoTo(data, 3);
    int calls = 0;
    // The second call, for record 2, throws. The run stops with record 2 current and still not
    // applied, while record 1 keeps urApplied.
    data.OnApplyRecord = [&](TUpdateRecKind, TUpdateRecAction& action) {
        if (++calls == 2)
            throw EDatabaseError("refused");
        action = urApplied;
    };
    EXPECT_THROW(data.ApplyUpdates(), EDatabaseError);
    EXPECT_EQ(data.Value(1).AsInteger(), 2);
    EXPECT_EQ(data.GetUpdateResult(), urNone);
    GoTo(data, 1);
    EXPECT_EQ(data.GetUpdateResult(), urApplied);
    EXPECT_EQ(Listed(data), "M1 M2 M3");
    // The next run goes on with what is not applied yet.
    calls = 5;
    data.ApplyUpdates();
    EXPECT_EQ(calls, 7);
    EXPECT_FALSE(data.GetUpdatesPending());
}

TEST(TMemData, RevertingTheLastListedChangeKeepsTheListSound)
{
    TCachedData cached(3);
    TTestData& data = cached.data;
    GoTo(data, 1);
    SetName(data, "one");
    GoTo(data, 3);
    SetName(data, "three");
    // Reverting the last entry must keep LastCacheItem consistent, and Listed checks this.
    data.RevertRecord();
    EXPECT_EQ(Listed(data), "M1");
    EXPECT_EQ(data.Value(2).AsString(), "name3");
    EXPECT_EQ(data.GetUpdateStatus(), isUnmodified);
    GoTo(data, 2);
    data.DeleteRecord();
    EXPECT_EQ(Listed(data), "M1 D2");
    // Reverting a deletion shows the record again.
    data.SetFilterItemTypes(ItemTypeBit(isDeleted));
    GoTo(data, 2);
    data.SetFilterItemTypes(ItemTypeBit(isUnmodified) | ItemTypeBit(isUpdated) | ItemTypeBit(isAppended));
    data.RevertRecord();
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:one", "2:name2", "3:name3"}));
    Append(data, 4, "four");
    // Reverting an appended record removes both the record and its entry.
    data.RevertRecord();
    EXPECT_EQ(Listed(data), "M1");
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:one", "2:name2", "3:name3"}));
}

TEST(TMemData, CancelUndoesEveryChangeAndSwitchingOffCancels)
{
    TCachedData cached(4);
    TTestData& data = cached.data;
    GoTo(data, 2);
    SetName(data, "two");
    RewriteMemo(data, "memo changed");
    EXPECT_EQ(data.Value(3).AsString(), "memo changed");
    GoTo(data, 3);
    data.DeleteRecord();
    Append(data, 5, "five");
    Append(data, 6, "six");
    GoTo(data, 4);
    SetName(data, "four");
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:name1", "2:two", "4:four", "5:five", "6:six"}));
    // CancelUpdates restores updated values, memo text included. It also brings back the deleted
    // record and drops the appended ones.
    data.CancelUpdates();
    EXPECT_EQ(Listed(data), "");
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:name1", "2:name2", "3:name3", "4:name4"}));
    GoTo(data, 2);
    EXPECT_EQ(data.Value(3).AsString(), "memo2");
    EXPECT_EQ(data.GetUpdateStatus(), isUnmodified);

    GoTo(data, 1);
    SetName(data, "lost");
    Append(data, 9, "lost too");
    // Switching cached updates off discards pending changes in the same way as CancelUpdates.
    data.SetCachedUpdates(false);
    EXPECT_FALSE(data.GetUpdatesPending());
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:name1", "2:name2", "3:name3", "4:name4"}));
}

TEST(TMemData, RestoreMakesEveryChangeApplyAgain)
{
    TCachedData cached(2);
    TTestData& data = cached.data;
    GoTo(data, 1);
    SetName(data, "a");
    Append(data, 3, "c");
    TOwner owner;
    owner.Attach(data);
    data.ApplyUpdates();
    // RestoreUpdates marks applied changes as pending again, so the second run makes another 2
    // calls: 2 + 2 = 4.
    data.RestoreUpdates();
    EXPECT_TRUE(data.GetUpdatesPending());
    data.ApplyUpdates();
    EXPECT_EQ(owner.calls.size(), 4u);
}

TEST(TMemData, AnOwnerThatRevertsTheRecordItAppliesEndsItsListing)
{
    TCachedData cached(2);
    TTestData& data = cached.data;
    Append(data, 3, "c");
    GoTo(data, 1);
    SetName(data, "a");
    TOwner owner;
    owner.Attach(data);
    // During the first call, for the insert of record 3, the record being applied is reverted. Its
    // entry is gone while the update of record 1 is still applied.
    owner.during = [&] {
        if (owner.calls.size() == 1)
            data.RevertRecord();  // the appended record goes while applied
    };
    data.ApplyUpdates();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"insert c>c", "update name1>a"}));
    EXPECT_EQ(Listed(data), "M1");
    EXPECT_FALSE(data.GetUpdatesPending());
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:a", "2:name2"}));
}

TEST(TMemData, ApplyingOutsideCachedModeDoesNothing)
{
    // Without cached updates, apply, commit and restore make no owner calls and leave the record
    // unmodified.
    TTestData data(Fields());
    data.Start();
    Fill(data, 1);
    TOwner owner;
    owner.Attach(data);
    data.ApplyUpdates();
    data.CommitUpdates();
    data.RestoreUpdates();
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(data.GetUpdateStatus(), isUnmodified);
}

TEST(TMemData, DirectChangesCallTheOwnerAtOnce)
{
    TTestData data(Fields());
    data.Start();
    Fill(data, 2);
    std::vector<std::string> calls;
    // In direct mode OnAppend and OnUpdate receive the record buffer, while OnDelete reads the
    // current record.
    data.OnAppend = [&](void* recBuf) { calls.push_back("append " + data.GetFieldAsVariant(2, recBuf).AsString()); };
    data.OnUpdate = [&](void* recBuf) { calls.push_back("update " + data.GetFieldAsVariant(2, recBuf).AsString()); };
    data.OnDelete = [&] { calls.push_back("delete " + data.Value(2).AsString()); };
    Append(data, 3, "three");
    GoTo(data, 1);
    SetName(data, "one");
    data.DeleteRecord();
    EXPECT_EQ(calls, (std::vector<std::string>{"append three", "update one", "delete one"}));
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"2:name2", "3:three"}));
    EXPECT_EQ(Listed(data), "");
    // A refused insert leaves no record behind and the position as it was.
    data.OnAppend = [](void*) { throw EDatabaseError("duplicate key"); };
    GoTo(data, 3);
    {
        TBuffer insert(data);
        data.InitRecord(insert.buffer);
        data.PutFieldAsVariant(1, insert.buffer, Variant(4));
        EXPECT_THROW(data.InsertRecord(insert.buffer), EDatabaseError);
    }
    EXPECT_EQ(data.Value(1).AsInteger(), 3);
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"2:name2", "3:three"}));
    // A refused update changes nothing.
    data.OnUpdate = [](void*) { throw EDatabaseError("locked"); };
    GoTo(data, 2);
    EXPECT_THROW(SetName(data, "never"), EDatabaseError);
    EXPECT_EQ(data.Value(2).AsString(), "name2");
}

TEST(TMemData, RemoveRecordDropsARecordForGood)
{
    TCachedData cached(3);
    TTestData& data = cached.data;
    GoTo(data, 2);
    SetName(data, "two");
    // RemoveRecord drops the updated record and its entry. On the appended record 4 it does the
    // same, leaving nothing listed.
    data.RemoveRecord();
    Append(data, 4, "four");
    data.RemoveRecord();
    EXPECT_EQ(Listed(data), "");
    EXPECT_EQ(Rows(data), (std::vector<std::string>{"1:name1", "3:name3"}));
}
