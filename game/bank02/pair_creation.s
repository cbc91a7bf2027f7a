; The creation of the second of the leaping pair. It goes into the slot after the last, which may
; still hold an object that left the fight without being cleared (a thrown object waiting in the
; highest slot when the boss was beaten); with that object's state it would jump through its own
; state table past the table's end. So its state starts at 0, and it waits and leaps as its
; handler expects; everything else of the slot is what the creation makes of it. This code lies
; in free space after the fight's routines, reached by the first of the pair's call.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $7581, $759A
.entry func_02_7581             ; the second of the leaping pair created in the next free slot, state 0
    ld a, [sAFC1]
    inc a
    cp $10
    jp z, func_02_7224      ; no slot left: the creation makes nothing
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    add hl, hl
    ld de, sAD05 + $0A      ; the slot's state byte (hFFDF in the record)
    add hl, de
    ld [hl], $00
    jp func_02_7224         ; A, HL, DE and the flags as the creation leaves them
.assert $759B
.endbody
