; The sound driver's frame, the frame wait of the event-script code and the pause check of the
; level's frame.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; One frame of the sound driver, unless recorded input is played back or recorded. Only the
; bank register: the shadow keeps the caller's bank, which the next VBlank maps again.
.body $2089, $2097
.entry func_2089
    ld a, [sA2CE]
    and a
    jr nz, .done
    ld a, $04
    ld [MBC_BANK], a
    call func_04_4030
.done:
    ret
.assert $2098
.endbody

; The frame wait of the scripts: as the main loop's wait, but the frame is not counted in
; sA298. A = 0 on return; BC, DE and HL are kept.
.body $2728, $273D
.entry func_2728
    halt
.wait:
    ldh a, [hFF82]
    and a
    jr z, .wait
    ldh a, [hFF97]
    inc a
    ldh [hFF97], a
    xor a
    ldh [hFF82], a
    ld a, $C0
    ldh [hFF8C], a
    xor a
    ldh [hFF8D], a      ; sprite-buffer write index
    ret
.assert $273E
.endbody

; Start pressed alone pauses the level (state 8), but not while the screen scrolls to another.
.body $273E, $2755
.entry func_273e
    ldh a, [hFF81]
    cp $08
    ret nz
    ld a, [sA20E]
    and a
    ret nz
    xor a
    ld [sA23D], a
    ld a, $08
    ldh [hFF9B], a
    ld a, $01
    ld [sA45E], a       ; the sound driver's pause
    ret
.assert $2756
.endbody
