; The bank-01 part of the in-level frame: the status line kept on at the bottom of the screen,
; the palette flash, the palette-cycle countdown, the level time with its warnings, time-out and
; music changes, and the joypad of the scripted run.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $01

.body $5D25, $5E3A
; The level's per-frame bookkeeping: window, palette flash and cycle, the level time, the music.
.entry func_01_5d25
    xor a
    ld [sA238], a
    ld [sA237], a
    ld [sA28A], a
    ldh a, [rLCDC]          ; the window shows the status line
    bit 5, a
    jr nz, .window_on
    set 5, a
    ldh [rLCDC], a
.window_on:
    ld a, $88
    ldh [rWY], a
    ld a, [sA29B]
    and a
.assert $5D41
    call nz, func_01_6442
.assert $5D44
    ld a, [sA271]           ; the palette cycling; the level music again when it ends
    and a
    jr z, .time
    ld a, [sA272]
    sub $01
    ld [sA272], a
    ld a, [sA271]
    sbc $00
    ld [sA271], a
    jr nz, .time
    ld a, [sA469]
    cp $09
    jr z, .time
    ld a, [sA292]
    ld [sA468], a
.time:
    ld a, [sA224]           ; the time stands while any of these is set
    ld b, a
    ld a, [sA2E3]
    or b
    ld b, a
    ld a, [sA24F]
    or b
    jp nz, .scripted_run
    ld a, [sA24B]           ; one step every 48 frames
    dec a
    ld [sA24B], a
    jp nz, .scripted_run
    ld a, $30
    ld [sA24B], a
    ld a, [sA254]
    sub $01
    daa
    ld [sA254], a
    ld a, [sA255]
    sbc $00
    daa
    ld [sA255], a
    jr nc, .warning
    ld a, $80               ; the time has run out
    ld [sA224], a
    xor a
    ld [sA254], a
    ld [sA255], a
    ld a, $0F
    ld [sA460], a
    xor a
    ld [sA53F], a
    jr .scripted_run
.warning:
    ld a, [sA255]           ; 0010 and less: the warning sound, the music quieter
    and a
    jr nz, .music
    ld a, [sA254]
    cp $11
    jr nc, .music
    ld a, $0E
    ld [sA470], a
    ld a, $01
    ld [sA53F], a
.music:
    ld a, [sA255]
    and a
    jr nz, .hundred
    ld a, [sA469]           ; below 0100 the hurried music, once the last song has ended
    and a
    jr nz, .scripted_run
    ld a, [sA292]
    and $FC
    cp $20
    jr nz, .own_music
    ld a, [sA292]
    add $04
    ld [sA468], a
    jr .scripted_run
.own_music:
    ld a, [sA292]
    ld [sA468], a
    ld a, [sA271]
    and a
    jr z, .scripted_run
    ld a, $04
    ld [sA468], a
    jr .scripted_run
.hundred:
    cp $01                  ; exactly 0100: the hurry-up tune
    jr nz, .scripted_run
    ld a, [sA254]
    and a
    jr nz, .scripted_run
    ld a, $09
    ld [sA468], a
.scripted_run:
    ld a, [sA2DC]           ; the scripted run holds B and Right, jumps at X 0xA0
    cp $03
    ret nz
    xor a
    ldh [hFF81], a
    ld a, $12
    ldh [hFF80], a
    ldh a, [hFFC2]
    and $FE
    cp $A0
    ret c
    jr nz, .past_the_jump
    ld a, $01
    ldh [hFF81], a
    ld a, $11
    ldh [hFF80], a
    ret
.past_the_jump:
    xor a
    ldh [hFF81], a
    ld a, $11
    ldh [hFF80], a
    ldh a, [hFFC0]
    cp $E0
    ret c
    ld a, $23               ; fallen out at the bottom: the run ends
    ldh [hFF9B], a
    ret
.endbody

; One step of the palette flash: the shadows from the two tables by the count's high nibble; once
; the count falls below 0x0E the level header's palettes come back.
.body $6442, $647C
.entry func_01_6442
    ld a, [sA29B]
    swap a
    and $0F
    ld e, a
    ld d, $00
    ld hl, $647D
    add hl, de
    ld a, [hl]
    ld [sA27E], a
    ld hl, $6481
    add hl, de
    ld a, [hl]
    ld [sA27F], a
    ld a, [sA29B]
    dec a
    ld [sA29B], a
    cp $0E
    ret nc
    ld a, [sA80F]
    ld [sA27E], a
    ld a, [sA810]
    ld [sA27F], a
    ld a, [sA811]
    ld [sA280], a
    xor a
    ld [sA29B], a
    ret
.assert $647D
.endbody

; The flash's BGP and OBP0 values.
.data $647D, $6480
.data $6481, $6484
