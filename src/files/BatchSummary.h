#pragma once
// What a finished batch did, for a short note after it: a person should not have to look
// through folders to learn how many outputs there are and where, nor guess what a stop cost.

#include "files/BatchFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// Which command ran: the front end words its titles and the line of a file in work from it.
enum class BatchKind { Encrypt, Decrypt, EncryptArmored, DecryptArmored, Encode, Decode, SelfTest };

// A file a stop ended inside, and the pad its reservation keeps (0 for a decryption or
// conversion, which spends none): it counts as spent, since some of it may have been read.
struct StoppedFile {
    std::string path;
    std::int64_t pad = 0;
};

struct BatchSummary {
    BatchKind kind = BatchKind::Encrypt;
    bool started = false;   // files were taken up (not so when the files or the password were not given)
    bool cancelled = false; // stopped by the person, or by a refusal that ends the batch
    int failed = 0;         // files that failed
    int written = 0;        // outputs now in place
    std::string folder;     // the folder holding them, when they are all in one
    bool severalFolders = false;
    int verified = 0;                   // authenticated decryptions whose tag matched
    int unauthenticated = 0;            // plain-form decryptions where authentication was asked for
    std::vector<StoppedFile> stopped;   // in the batch's order
    std::vector<RepeatedFile> repeated; // named again and taken once
};

// Counts a batch's outputs as they are written.
class BatchTally {
public:
    explicit BatchTally(BatchKind kind) { m_summary.kind = kind; }
    void started() { m_summary.started = true; }
    void cancelled() { m_summary.cancelled = true; }
    void failed() { ++m_summary.failed; }
    void unauthenticated() { ++m_summary.unauthenticated; }
    void repeated(const std::vector<RepeatedFile>& repeated) { m_summary.repeated = repeated; }
    void written(const std::string& outputPath);
    void verified() { ++m_summary.verified; }
    void stopped(const std::string& inputPath, std::int64_t padReserved);
    const BatchSummary& summary() const { return m_summary; }

private:
    BatchSummary m_summary;
};

} // namespace qm
