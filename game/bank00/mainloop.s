; The main loop: one pass per frame, from the end of the reset until the next reset.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $0264, $02AC
; The main loop: joypad, input playback, game state, sound, event script, soft reset, frame wait.
.entry func_0264
    xor a
    ld [sAA01], a       ; no background-map updates queued yet
    ld a, [sA20E]
    and a
    jr nz, .state       ; a screen transition runs: no joypad read, no playback
    ld a, [sA2DC]
    cp $03
    call nz, func_1fd2  ; joypad read
    call func_38b9      ; recorded-input playback and recording
.state:
.assert $0279
    call func_02ad      ; the handler of the current game state
    ldh a, [hFF9B]
    cp $04
    jr z, .script
    cp $18
    jr z, .script
    cp $13
    jr z, .script
.assert $028A
    call func_2089          ; sound driver's frame (the VBlank handler runs it in 4 and 0x18)
.script:
.assert $028D
    call func_20a4          ; event-script step
    ld a, [hFF80]
    and $0F
    cp $0F              ; A, B, Select and Start held
    jr z, .soft_reset
    call func_02ff      ; frame wait
    jp func_0264
.soft_reset:
.assert $029F
.entry func_029f                ; the soft reset: the sound stopped, then the reset routine
    ld a, $04
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_04_402d  ; the sound driver's reset
    jp func_01e5
.assert $02AD
.endbody
