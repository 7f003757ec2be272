#pragma once
// The key (pad) file of a cipher context: opening it at the key's offset with the key-offset
// header, filling the pad window for each block, and closing the context.

#include "engine/Cipher.h"

namespace qm {

// Encrypting: computes context.header from key.consumed. Decrypting: context.header must hold the
// four header bytes of the data; the pad position is decoded from them. Opens the key file for
// update when consume is 1 (falling back to read-only, which turns consumption off) and seeks to the
// offset reduced modulo key.size. False when the key file cannot be opened or key.size is 0.
bool OpenPad(CipherContext& context, int consume);

// Fills the whole window with the next pad bytes, continuing at the pad's start at its end;
// with consumption on, overwrites every byte read with 0xFF. A window that starts exactly at the
// pad's end continues at its start too. False when nothing could be read even from the pad's
// start, or an overwrite fell short.
bool FillPadWindow(CipherContext& context);

// Always called last. Encrypting with an opened pad, records in key.consumed the starting offset
// plus the pad bytes read (saturating at 2^32 - 1), so a later check sees every byte used even
// when reading wrapped around the pad. Then closes the key file and wipes the context.
void CloseCipherContext(CipherContext& context);

} // namespace qm
