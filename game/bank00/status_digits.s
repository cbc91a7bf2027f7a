; The status bar's digits (bank 0): row 0 of the window map rewritten from the counters once per
; frame, from inside the VBlank interrupt, so no STAT wait. A digit is tile 0x80 + digit.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Only in the in-level frame (state 4). Changes A and the flags only.
.body $076B, $07DA
.entry func_076b
    ldh a, [hFF9B]
    cp $04
    ret nz
    ld a, [sA22C]               ; lives
    and $F0
    swap a
    add $80
    ld [$9C02], a
    ld a, [sA22C]
    and $0F
    add $80
    ld [$9C03], a
    ld a, [sA263]               ; the three-digit counter: hundreds, then two BCD digits
    and $0F
    add $80
    ld [$9C07], a
    ld a, [sA262]
    and $F0
    swap a
    add $80
    ld [$9C08], a
    ld a, [sA262]
    and $0F
    add $80
    ld [$9C09], a
    ld a, [sA28D]
    and $F0
    swap a
    add $80
    ld [$9C0D], a
    ld a, [sA28D]
    and $0F
    add $80
    ld [$9C0E], a
    ld a, [sA255]               ; the level timer: its hundreds byte as a whole
    add $80
    ld [$9C11], a
    ld a, [sA254]
    and $F0
    swap a
    add $80
    ld [$9C12], a
    ld a, [sA254]
    and $0F
    add $80
    ld [$9C13], a
    ret
.assert $07DB
.endbody
