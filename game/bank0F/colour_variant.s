; Entries that lead into the colour hooks of bank 0x24: Select restarts the current screen in
; the other colour variant, and the cursor sprites get the extra sprite the hook places beside
; them. The hooks come back by far jumps with nothing pushed, so the caller's return address
; stays on top throughout.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; sA7A0 = A; on Select alone the hook flips the variant and runs the mode's set-up again, whose
; RET returns to our caller.
.body $6B6A, $6B79
.entry func_0f_6b6a
    ld [sA7A0], a
.assert $6B6D
    ldh a, [hFF81]
.assert $6B6F
    cp $04
.assert $6B71
    ret nz
.assert $6B72
    ld a, $24
.assert $6B74
    ld hl, $7AA2
.assert $6B77
    jp func_191a
.endbody

; Sprite 4 beside the cursor (hook 24:7A3D), then the four cursor sprites placed.
.body $6B83, $6B8E
.entry func_0f_6b83
    ld a, $24
.assert $6B85
    ld hl, $7A3D
.assert $6B88
    jp func_191a
.assert $6B8B
; Back from the colour hook 24:7A3D: the cursor figure's sprite positions (0F:49B5), return.
.entry func_0f_6b8b
    call func_0f_49b5
.assert $6B8E
    ret
.endbody

; The tile-set selector's high nibble cleared.
.body $6B9C, $6BA4
.entry func_0f_6b9c
    ld a, [sA21A]
.assert $6B9F
    and $0F
.assert $6BA1
    ld [sA21A], a
.assert $6BA4
    ret
.endbody
