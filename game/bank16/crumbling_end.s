; The collapsing platform's last two states, once the player has stepped on it: every 8th run
; the frame moves on, the crumbling sound starts two frames before the end, and on the last frame
; the platform is removed. State 2 runs the frames up to 0xD0, state 3 (the file-select screen's
; variant, whose frames start at 0xE0) up to 0xE4; the two share the sound.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6CB4, $6CE3
; The collapsing platform's state 2: frames up to 0xD0 every 8th run, sound at 0xCE, removed.
.entry func_16_6cb4
    ldh a, [hFFF0]
    and $07
    ret nz
    ld hl, hFFDB
    inc [hl]
    ld a, [hl]
    cp $CE
    jr nz, .last
.crumble:
    ld a, $01
    ld [sA478], a
    ret
.last:
    cp $D0
    ret nz
    call func_16_72d7
    ret
.assert $6CCF

; The collapsing platform's state 3 (hard mode): frames up to 0xE4, sound at 0xE2, removed.
.entry func_16_6ccf
    ldh a, [hFFF0]
    and $07
    ret nz
    ld hl, hFFDB
    inc [hl]
    ld a, [hl]
    cp $E2
    jr z, func_16_6cb4.crumble
    cp $E4
    ret nz
    call func_16_72d7
    ret
.assert $6CE4
.endbody
