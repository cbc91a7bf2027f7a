; The player against every object of the table, once per level frame. Landing on any object
; from above during the pass starts one bounce, higher while A is held.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $2D7D, $2DC2
; The player against the 16 object slots: the contact test and response for each testable slot.
.entry func_2d7d
    xor a
    ld [sA26B], a
    ld [sA2D4], a       ; landed-on flag of this pass
    ld a, [sA224]
    cp $00
    ret nz              ; a hurt or dying player touches nothing
    ld hl, sAD00
.slot:
    push hl
    ld bc, $0017
    add hl, bc
    ld a, [hl]
    and $F7             ; only objects whose contact byte is 0x00 or 0x08
    jr nz, .next
    call func_2edd  ; the overlap test; HL stays inside the slot
    ld a, [sA246]
    and a
    call nz, func_2dc6 ; the response to the contact
.next:
    pop hl
    ld bc, $0020
    add hl, bc
    ld a, h
    cp high(sAD00) + 2
    jr nz, .slot
    ld a, [sA2D4]
    cp $00
    ret z
    ld a, $FF
    ld [sA215], a       ; the bounce is a jump
    ld hl, sA201
    ld [hl], $30
    ldh a, [hFF80]
    bit 0, a
    ret z
    ld [hl], $4B        ; higher with A held
    ret
.assert $2DC3
.endbody
