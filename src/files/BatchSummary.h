#pragma once
// What a finished batch did, for a short note after it: a person should not have to look
// through folders to learn how many outputs there are and where, nor guess what a stop cost.

#include <cstdint>
#include <string>

namespace qm {

struct BatchSummary {
    int written = 0;    // outputs now in place
    std::string folder; // the folder holding them, when they are all in one
    bool severalFolders = false;
    int verified = 0;        // authenticated decryptions whose tag matched
    std::string stoppedFile; // the file a stop ended inside (files, separated by ", "); empty when none was
    // The pad the stopped encryptions keep reserved: it counts as spent, since some of it may have
    // been read (0 for a stopped decryption or conversion, which spends none).
    std::int64_t stoppedPad = 0;
};

// Counts a batch's outputs as they are written.
class BatchTally {
public:
    void written(const std::string& outputPath);
    void verified() { ++m_summary.verified; }
    void stopped(const std::string& inputPath, std::int64_t padReserved);
    const BatchSummary& summary() const { return m_summary; }

private:
    BatchSummary m_summary;
};

} // namespace qm
