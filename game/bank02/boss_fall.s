; Kind 3, the end of a beaten part: it hops up, turns upside down and falls off the bottom of
; the screen. Parts in other slots leave at once; the part in slot 0 waits 0xD0 frames more,
; leaves and has the colour hook of bank 36 change object palette 3, which comes back here.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $5323, $53A6
; Kind 3, the beaten part's fall: hop up, turn upside down, fall off the bottom of the screen.
.entry func_02_5323
    ldh a, [hFFDF]
    and a
    jr nz, .states
.assert $5328
    ld b, $20
    call func_02_7270
    ldh a, [hFFDD]
    xor $40             ; upside down
    ldh [hFFDD], a
    xor a
    ldh [hFFE0], a
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $0D
    ld [sA460], a
    ld a, [sAF29]
    and a
    ret z
    ld a, $17           ; not slot 0
    ld [sA460], a
    ret
.states:
    dec a
.assert $534D
    rst $28
.assert $534E
.data $534E, $5353
.org $5354
; Rising on the ramp down until its last step.
.entry func_02_5354
    call func_02_71eb
    call func_02_7270
    ldh a, [hFFE0]
    cp c
    ret nz
    ld a, $02
    ldh [hFFDF], a
    xor a
    ldh [hFFE0], a
    ret
.assert $5366
; Falling until off the screen (Y 0xD0).
.entry func_02_5366
    call func_02_718f
    call func_02_7276
    ldh a, [hFFD9]
    cp $D0
    ret c
    ld a, [sAF29]
    and a
    jr nz, func_02_5399
    ld a, $03
    ldh [hFFDF], a
    ld a, $D0
    ldh [hFFEC], a
    ld a, $0C
    ld [sA468], a
    ret
.assert $5385
; Slot 0 after the wait: removed, and on to the colour hook.
.entry func_02_5385
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    call func_02_715b
    ld a, $36
    ld hl, $7786
.assert $5393
    jp func_191a
.assert $5396
; Nothing reaches the two bytes after the far jump.
.unreached $5396, $5397
.org $5398
; The colour hook comes back here and runs on into the removal tail.
.entry func_02_5398
    nop
.assert $5399
; The removal tail: the part's record cleared, the slot done, the fight told that a part has gone.
.entry func_02_5399
    call func_02_7157
    ld a, $01
    ld [sAF3E], a
    ld a, $02
    ld [sAF26], a       ; a part has gone
    ret
.assert $53A7
.endbody
