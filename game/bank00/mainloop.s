; The main loop: one pass per frame, from the end of the reset until the next reset.
.bank 0
.body $0264, $02ac
.entry func_0264
    xor a
    ld [$aa01], a       ; no background-map updates queued yet
    ld a, [$a20e]
    and a
    jr nz, .state       ; a screen transition runs: no joypad read, no playback
    ld a, [$a2dc]
    cp $03
    call nz, $1fd2      ; joypad read
    call $38b9          ; recorded-input playback and recording
.state:
.assert $0279
    call $02ad          ; the handler of the current game state
    ldh a, [$ff9b]
    cp $04
    jr z, .script
    cp $18
    jr z, .script
    cp $13
    jr z, .script
.assert $028a
    call $2089          ; sound driver's frame (the VBlank handler runs it in 4 and 0x18)
.script:
.assert $028d
    call $20a4          ; event-script step
    ld a, [$ff80]
    and $0f
    cp $0f              ; A, B, Select and Start held
    jr z, .soft_reset
    call $02ff          ; frame wait
    jp $0264
.soft_reset:
.assert $029f
    ld a, $04
    ld [$a24e], a
    ld [$2100], a
    call $402d          ; the sound driver's reset
    jp $01e5
.assert $02ad
.endbody
