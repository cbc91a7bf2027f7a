; The sprite marker at the player's position (0xA2B6-0xA2BB, big-endian world Y and X), which
; bank 01 draws, moves and ends every in-level frame.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Kind 1, whatever marker was shown.
.body $3735, $3752
.entry func_3735
    ld a, $01
    ld [sA2B6], a
    xor a
    ld [sA2B7], a
    ldh a, [hFFC1]
    ld [sA2B8], a
    ldh a, [hFFC0]
    ld [sA2B9], a
    ldh a, [hFFC3]
    ld [sA2BA], a
    ldh a, [hFFC2]
    ld [sA2BB], a
    ret
.assert $3753
.endbody

; Kind 2, once every 128 frames and only when no marker is shown.
.body $3753, $377A
.entry func_3753
    ldh a, [hFF97]
    and $7F
    ret nz
    ld a, [sA2B6]
    and a
    ret nz
    ld a, $02
    ld [sA2B6], a
    xor a
    ld [sA2B7], a
    ldh a, [hFFC0]
    ld [sA2B9], a
    ldh a, [hFFC1]
    ld [sA2B8], a
    ldh a, [hFFC3]
    ld [sA2BA], a
    ldh a, [hFFC2]
    ld [sA2BB], a
    ret
.assert $377B
.endbody

; Eight header bytes per level that replace the level header's first eight (level load).
.data $377B, $3872
